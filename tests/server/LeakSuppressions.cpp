// libpq and libpqxx 6.4 leave a result object behind when a connection breaks under them (the
// store's tests restart the database on purpose); the leak checker is told not to count it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpq.so\nleak:libpqxx\n"; }
