// A library that another finds beside itself.
int dynlib_dep_value(void) { return 7; }
