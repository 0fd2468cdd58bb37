// A loadable library for the framework-loading test.
extern "C" __attribute__((visibility("default"))) int QuillfinTestFrameworkAnswer()
{
    return 42;
}
