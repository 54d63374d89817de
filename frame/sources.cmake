quorlin_sources(SCALAR frame/dispatch_table.c frame/attach.cpp frame/disabled_features.cpp)
