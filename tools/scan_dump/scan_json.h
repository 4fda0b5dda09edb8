#pragma once
// The JSON of what a scan found: channels with their PIDs, tracks and flags; transports.
#include <string>

class Channel;
class Transport;

std::string json_channel(const Channel* c);
std::string json_transport(const Transport* t, bool tuned);
std::string json_string(const std::string& s);
