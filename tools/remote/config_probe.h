#pragma once
// The configured menu language in the running receiver: a dump section "configuration" and the
// condition "menu-language CODE".

// Registers the section and the condition with the remote.
void configProbe_register();
