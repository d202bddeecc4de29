/*
 * Builds the vertex and pixel shader text for one description by pasting its values into a
 * getRenderParams function and passing the result to RasterVS and RasterPS. Both texts start with
 * the same prefix, and the smooth-shading flag shapes both sides of the interface between them.
 * RasterVS and RasterPS are only declared, so their bodies have to be supplied when the text is
 * compiled or linked.
 */
#include "dlr/shaders/raster_shader_text.h"

namespace DLR {

namespace {

// The shaders' shared declarations, preprocessed.
constexpr const char *kCommonHeader =
    "#pragma once\r\n"
    "\r\n"
    "uint select_uint(bool cond, uint val1, uint val2) {\r\n"
    "    return select(cond, val1, val2);\r\n"
    "}\r\n"
    "\r\n"
    "int select_int(bool cond, int val1, int val2) {\r\n"
    "    return select(cond, val1, val2);\r\n"
    "}\r\n"
    "\r\n"
    "#pragma once\r\n"
    "\r\n"
    "typedef uint RenderFlags;\r\n"
    "\r\n"
    "struct RenderParams {\r\n"
    "    uint ccL;\r\n"
    "    uint ccH;\r\n"
    "    uint omL;\r\n"
    "    uint omH;\r\n"
    "    RenderFlags flags;\r\n"
    "};\r\n"
    "\r\n";

// The text from toString declares rp and fills it in. It uses the RenderParams struct, so the
// common header has to come before it.
std::string constantParameters(const ShaderDescription &description) {
    return "RenderParams getRenderParams() {" + description.toString() + "; return rp; }";
}

} // namespace

RasterShaderText generateRasterShaderText(const ShaderDescription &description) {
    const bool smoothShade = (description.flags & RenderFlags::smoothShade) != 0;
    const std::string prefix = kCommonHeader + constantParameters(description);

    RasterShaderText text;
    text.vertexShader = prefix;
    text.vertexShader +=
        "void RasterVS(const RenderParams, in float4, in float2, in float4, out float4, out float2, out float4, out "
        "float4);[shader(\"vertex\")]void VSMain(   in float4 iPosition : POSITION,   in float2 iUV : TEXCOORD,   in "
        "float4 iColor : COLOR,   out float4 oPosition : SV_POSITION,   out float2 oUV : TEXCOORD,   out float4 "
        "oSmoothColor : COLOR0";
    // With smooth shading the flat colour becomes a local that RasterVS can still write to;
    // otherwise it is a second output, COLOR1.
    text.vertexShader += smoothShade ? ") { float4 oFlatColor;" : ", out float4 oFlatColor : COLOR1) {";
    text.vertexShader += "   RasterVS(getRenderParams(), iPosition, iUV, iColor, oPosition, oUV, oSmoothColor, oFlatColor);}";

    text.pixelShader = prefix;
    text.pixelShader +=
        "bool RasterPS(const RenderParams, float4, float2, float4, float4, bool, out float4, out "
        "float4);[shader(\"pixel\")]void PSMain(  in float4 vertexPosition : SV_POSITION, in float2 vertexUV : "
        "TEXCOORD, in float4 vertexSmoothColor : COLOR0";
    // Has to match the vertex text: COLOR1 is an input here exactly when the vertex shader outputs
    // it.
    if (!smoothShade) {
        text.pixelShader += ", nointerpolation in float4 vertexFlatColor : COLOR1";
    }
    text.pixelShader += ", out float4 pixelColor : SV_TARGET0, out float4 pixelAlpha : SV_TARGET1) {";
    // RasterPS takes both colours in either case, so the interpolated one stands in for the flat
    // one.
    if (smoothShade) {
        text.pixelShader += "float4 vertexFlatColor = vertexSmoothColor;";
    }
    text.pixelShader +=
        "   float4 resultColor;   float4 resultAlpha;   if (!RasterPS(getRenderParams(), vertexPosition, vertexUV, "
        "vertexSmoothColor, vertexFlatColor, false, resultColor, resultAlpha)) discard;   pixelColor = resultColor;   "
        "pixelAlpha = resultAlpha;}";
    return text;
}

} // namespace DLR
