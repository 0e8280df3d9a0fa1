// The AVX2 copy of slots_12_24.cpp, for the batched rates.
#include "rates/slots_12_24.cpp"
