// Nested, in angle brackets.
#  include <import/detail/reglas.h>
