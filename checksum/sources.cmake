quorlin_sources(SCALAR checksum/crc_table.c checksum/two_lane_crc.cpp)
