// A library that needs libdep.so, which it finds in its own folder.
int dynlib_dep_value(void);
int dynlib_origin_value(void) { return dynlib_dep_value() * 10; }
