#pragma once
// The byte codes of a teletext packet as it arrives in a data unit: each byte is sent least
// significant bit first, addresses and control bits are Hamming 8/4 protected, text bytes carry odd
// parity.
#include <cstdint>

// The byte with its bit order reversed.
uint8_t ttxReverse(uint8_t byte);
// The four data bits of a Hamming 8/4 byte as received (bit order not yet reversed); a single bit
// error is corrected, -1 for two or more.
int ttxHamming(uint8_t received);
// The seven-bit character of a text byte as received; -1 when its parity is not odd.
int ttxParity(uint8_t received);
