#pragma once
// String ids of the installation menu, the antenna and satellite screens, channel search and the wizard: X(name, id). Part of the list in string_ids.h.

#define ORB_INSTALL_STRING_IDS(X)                      \
  /* Items and titles of the installation menu. */    \
  X(STR_ANTENNA_POWER, 541)                            \
  X(STR_CHANNEL_SEARCH, 546)                           \
  X(STR_MULTIPLEX_LIST, 553)                           \
  X(STR_INSTALLATION_BACKUP, 1044)                     \
  X(STR_NETWORK_SETTINGS, 1172)                        \
  X(STR_IP_STREAM_LIST, 1173)                          \
  X(STR_STREAMING_SETTINGS, 1208)                      \
  X(STR_INSTALL_SATELLITE, 1357)                       \
  X(STR_INSTALL_TERRESTRIAL, 1358)                     \
  X(STR_INSTALL_CABLE, 1359)                           \
  X(STR_INSTALL_IP, 1360)                              \
  X(STR_SATELLITE_INSTALLATION, 1361)                  \
  X(STR_TERRESTRIAL_INSTALLATION, 1362)                \
  X(STR_CABLE_INSTALLATION, 1363)                      \
  X(STR_IP_INSTALLATION, 1364)                         \
  /* Satellite and transponder managers and editors. */ \
  X(STR_INST_AUTO, 183)                                \
  X(STR_INST_SATELLITE, 729)                           \
  X(STR_INST_SYMBOL_RATE, 754)                         \
  X(STR_INST_POLARISATION, 1006)                       \
  X(STR_INST_ORBITAL_POSITION, 2400)                   \
  X(STR_INST_EAST, 2401)                               \
  X(STR_INST_WEST, 2402)                               \
  X(STR_INST_HORIZONTAL, 2403)                         \
  X(STR_INST_VERTICAL, 2404)                           \
  X(STR_INST_FEC, 2405)                                \
  X(STR_INST_NEW_SATELLITE, 2406)                      \
  X(STR_INST_EDIT_SATELLITE, 2407)                     \
  X(STR_INST_NEW_TRANSPONDER, 2408)                    \
  X(STR_INST_EDIT_TRANSPONDER, 2409)                   \
  X(STR_INST_MODULATION, 2410)                         \
  X(STR_INST_BANDWIDTH, 2411)                          \
  X(STR_INST_ADDRESS, 2412)                            \
  X(STR_INST_PORT, 2413)                               \
  X(STR_INST_DELETE_SATELLITE, 2414)                   \
  X(STR_INST_DELETE_TRANSPONDER, 2415)                 \
  X(STR_INST_INVALID_VALUES, 2416)                     \
  X(STR_INST_LEFT_CIRCULAR, 2417)                      \
  X(STR_INST_RIGHT_CIRCULAR, 2418)                     \
  X(STR_INST_POSITION, 2419)                           \
  X(STR_INST_HELP_NEW, 2420)                           \
  X(STR_INST_HELP_DELETE, 2421)                        \
  X(STR_INST_HELP_SAVE, 2422)                          \
  X(STR_INST_HELP_CLOSE, 2423)                         \
  X(STR_INST_SATELLITE_LIST, 2424)                     \
  X(STR_INST_TRANSPONDER_LIST, 2425)                   \
  X(STR_INST_FREQUENCY_MHZ, 2426)                      \
  X(STR_INST_FREQUENCY_KHZ, 2427)                      \
  X(STR_INST_SYMBOL_RATE_KS, 2428)
