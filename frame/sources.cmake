quorlin_sources(SCALAR frame/dispatch_table.c frame/attach.cpp frame/attach_platform.cpp frame/cpu_features.cpp
  frame/disabled_features.cpp)
