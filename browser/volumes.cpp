#include "browser/volumes.h"
std::vector<Volume> listVolumes() { return {{"/", ""}}; }
