#version 450
#extension GL_GOOGLE_include_directive : require
#define COMPARE
#include "fb_common.glsl"
#include "fb_upload_body.glsl"
