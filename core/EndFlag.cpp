/*
 * Passes the flag's cloth reference through the map on remapping.
 */
#include "core/EndFlag.h"

void EndFlag::RemapReferences(const engine::CloneMap& map) { map.Remap(flagCloth); }
