#pragma once

// The quantities a star condition can test. In a condition text each is written by its name,
// except ifCondition, which is written "if".
enum class ConditionKeys { no_of_cmds = 0, no_of_cst = 1, loop = 2, ifCondition = 3, fcn1 = 4, fcn2 = 5 };

// The comparisons of a sub-condition, in the order their texts are looked for.
enum class ConditionOperator { LessThanOrEqual = 0, LessThan = 1, GreaterThanOrEqual = 2, GreaterThan = 3, Equal = 4 };
