// Closes the target pragma a kernel file opened after its library headers. No guard:
// each kernel file includes it once, at its end.
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
