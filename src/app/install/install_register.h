#pragma once
// Registers the installation screens with the class registry and gives the installation menu's
// actions their screens. Called once from app_register, before the shell starts.
void install_register();
