/* The one place the OGG decoder is compiled. */
#include <stb_vorbis.h>
