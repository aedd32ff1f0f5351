// What the whole render test program shares once.

// SDL keeps the error text of the main thread in thread-local storage that is
// never freed when the main thread ends; that is SDL's, not ours. (One definition
// for the program: LeakSanitizer reads this one function.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }
