/*
 * Copying, assigning and destroying work member by member on the texts and the envelope, with
 * nothing else kept.
 */
#include "c_TvkInSelectDesc.h"

namespace tvkapi
{
c_TvkInSelectDesc::c_TvkInSelectDesc() = default;
c_TvkInSelectDesc::c_TvkInSelectDesc(const c_TvkInSelectDesc& other) = default;
c_TvkInSelectDesc& c_TvkInSelectDesc::operator=(const c_TvkInSelectDesc& other) = default;
c_TvkInSelectDesc::~c_TvkInSelectDesc() = default;
}  // namespace tvkapi
