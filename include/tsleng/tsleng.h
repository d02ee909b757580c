// Everything a client of the engine includes.
#pragma once

#include "tsleng/ITSLEngine.h"
#include "tsleng/TSLEngineCatalogue.h"
#include "tsleng/TSLEngineGenerations.h"
#include "tsleng/TSLEngineIds.h"
#include "tsleng/TSLEnginePitItems.h"
#include "tsleng/TSLEngineTypeLib.h"
#include "tsleng/TSLEngineTypes.h"
