#pragma once
// Registers the programme guide's classes and its clock-change callback.
void guide_register();
