// std::pow(2, 3) in a comment is no call.
double grow(double x, int n) { return hw::pmath::Pow(x, double(n)); }
