// The AVX2 copy of slots_25_44.cpp, for the batched rates.
#include "rates/slots_25_44.cpp"
