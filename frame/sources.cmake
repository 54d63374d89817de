quorlin_sources(SCALAR frame/dispatch_table.c frame/attach.cpp)
