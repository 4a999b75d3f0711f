#pragma once

#include "engine/Component.h"
#include "telemetry/LogableClass.h"

namespace Quorvane {

// Base of the scene components that log: the QVLOG_ operations of LogableClass on a component.
class LogableMonoBahaviour : public engine::Component, public LogableClass {};

}  // namespace Quorvane
