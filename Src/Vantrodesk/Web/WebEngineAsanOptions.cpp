// Compiled only into the sanitized builds' programs that can load the web page library
// (vantro_web_engine_host). The browser engine, libQt6WebEngineCore, frees one of its own
// objects through a sized delete naming a smaller type than it was made with (on the
// close of every page; no frame of ours is on the stack), which AddressSanitizer reports
// as new-delete-type-mismatch and aborts on. Its suppression files cover interceptor
// reports and ODR violations only, never this kind by library, so these processes run
// without that one check; every other report still stops them.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
