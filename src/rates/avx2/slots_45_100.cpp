// The AVX2 copy of slots_45_100.cpp.
#include "rates/slots_45_100.cpp"
