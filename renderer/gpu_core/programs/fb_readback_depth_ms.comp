#version 450
#extension GL_GOOGLE_include_directive : require
#define DEPTH
#define MULTISAMPLED
#include "fb_common.glsl"
#include "fb_readback_body.glsl"
