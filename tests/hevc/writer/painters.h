// Ready-made picture contents.
#pragma once

#include "hevc/writer/coding_unit.h"

namespace zavo::test::h265 {

inline Painter all(const CodingUnit& unit) {
  return [unit](Dice&) { return unit; };
}

// PCM that no other picture resembles.
inline Painter noise() { return all({}); }

// Copies from an entry of list 0.
inline Painter copy_of(int ref, Mv mv = {}) {
  return all({.mode = kInter, .units = {{{.motion = {{ref, -1}, {mv, Mv{}}}}}}});
}

inline Painter skipped() { return all({.mode = kInter, .units = {{{.merge = 0}}}}); }

// Nearly flat PCM blocks, with steps between them that the in-loop filters act on.
CodingUnit patchwork(Dice& dice);

// Inter blocks of every shape, merged or not, without residuals.
CodingUnit any_motion(Dice& dice);

// Every kind of block, with residuals and QP changes.
CodingUnit anything(Dice& dice);

SaoChoice any_sao(Dice& dice);

}  // namespace zavo::test::h265
