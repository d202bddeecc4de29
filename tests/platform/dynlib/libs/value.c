// A library that tells which one it is.
int dynlib_test_value = ZRV_TEST_VALUE;
