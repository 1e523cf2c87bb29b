// Placeholder until extraction is built: the commands do nothing yet.
#include "PodArchive.h"

void PodArchive::MakeFolders() {}
void PodArchive::ExtractFile(int32_t) {}
void PodArchive::ExtractAll() {}
