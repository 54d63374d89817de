# The processor family's half of the frame: its features and clock, the
# system's priority controls, and the family's own selection rule if any.
if(QUORLIN_ARCH STREQUAL "x86")
  quorlin_sources(SCALAR arch/x86/features.cpp arch/x86/platform.cpp arch/x86/three_dnow_rule.cpp)
else()
  quorlin_sources(SCALAR arch/${QUORLIN_ARCH}/features.cpp arch/${QUORLIN_ARCH}/platform.cpp
                  arch/fastest_rule_only.cpp)
endif()
if(WIN32)
  quorlin_sources(SCALAR arch/x86/priority_win32.cpp)
else()
  quorlin_sources(SCALAR arch/linux/priority.cpp)
endif()
