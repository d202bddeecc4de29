// A native mod library that states its API version.
int zrv_api_version = 3;
int zrv_test_answer(void) { return 42; }
