#pragma once
// Plugs the receiver application into the system below it: the application root, the screens' classes
// and the hooks the lower layers call. Called once by every program that runs the receiver (the
// simulator, the scripted remote), before the shell starts.
void app_register();
