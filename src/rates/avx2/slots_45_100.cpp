// The AVX2 copy of slots_45_100.cpp, for the batched rates.
#include "rates/slots_45_100.cpp"
