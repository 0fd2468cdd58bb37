#pragma once
// Include in exactly one source of a test program that draws text or talks to
// the secret service. LeakSanitizer reads these from the program itself, so a
// plain ctest run and the test script judge alike: memory that system libraries
// keep for the whole process (fontconfig's font cache) or lose on their own error
// paths (GIO's when libsecret finds no service) is no leak of ours. Full stacks
// are needed to see the libsecret call behind the GIO allocation.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:secret_password_clearv_sync\n";
}

extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
