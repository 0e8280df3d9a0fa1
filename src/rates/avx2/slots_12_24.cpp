// The AVX2 copy of slots_12_24.cpp.
#include "rates/slots_12_24.cpp"
