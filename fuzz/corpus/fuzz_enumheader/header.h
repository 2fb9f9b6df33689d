/*
 * Enum header input: assorted value forms, a bare declaration, a float.
 */
#pragma once
/* c */
enum E : unsigned int { A, B = 0x10, C = 017, D = A, E2 = 'x', };
enum F;
enum G { X = 1.5e3 };
// "s" <=> >>> ...
