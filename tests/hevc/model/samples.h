// Prediction and residuals. Areas are given in luma samples, whatever the plane.
#pragma once

#include "hevc/model/picture.h"

namespace zavo::test::h265 {

void predict_intra(Picture& picture, int plane, Rect area, int mode);
void predict_inter(Picture& picture, Rect area, const Motion& motion);

// Adds a transform block whose only coefficient is the first.
void add_residual(Picture& picture, int plane, Rect area, int64_t level, int luma_qp, bool bypass);

// QpC as a function of qPi (Table 8-10).
int chroma_qp(int index);

}  // namespace zavo::test::h265
