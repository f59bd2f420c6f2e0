#include "engine/dsp/DspConstants.h"
