quorlin_sources(SCALAR checksum/crc_table.c checksum/two_lane_crc.cpp
                CLMUL checksum/two_lane_crc_clmul.cpp
                VCLMUL checksum/two_lane_crc_vclmul.cpp
                AVX512VCLMUL checksum/two_lane_crc_avx512vclmul.cpp
                PMULL checksum/two_lane_crc_pmull.cpp
                EOR3 checksum/two_lane_crc_pmull_eor3.cpp)
