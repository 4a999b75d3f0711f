// The render tests load the system's OpenGL driver, whose thread-local storage the leak checker
// of this compiler's sanitizer runtime misreads at exit when it follows __tls_get_addr (it then
// crashes after every test has passed, depending on the environment's size). Not following it
// leaves the leak check itself on. Read only by the AddressSanitizer runtime.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
