// A native mod library without an API version.
int zrv_test_other(void) { return 7; }
