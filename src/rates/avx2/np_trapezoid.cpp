// The AVX2 copy of np_trapezoid.cpp.
#include "rates/np_trapezoid.cpp"
