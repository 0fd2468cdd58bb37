#pragma once
// Include in exactly one source of a test program that loads the web-view
// plug-in, in place of SystemLibraryLeaks.h. LeakSanitizer reads these from the
// program itself: memory that WebKit's JavaScript engine, D-Bus and fontconfig
// keep for the whole process, and what the libraries' own constructors take when
// they are loaded (_dl_init: GLib's, as WebKit's threads start), is no leak of
// ours. Our own allocations stay caught. Dynamic TLS is not tracked: the
// sanitizer misreads the TLS blocks of WebKit's threads and stops on them.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n"
           "leak:libdbus-1.so\n"
           "leak:_dl_init\n"
           "leak:secret_password_clearv_sync\n";
}

extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0:intercept_tls_get_addr=0";
}
