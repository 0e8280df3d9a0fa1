// The AVX2 copy of slots_25_44.cpp.
#include "rates/slots_25_44.cpp"
