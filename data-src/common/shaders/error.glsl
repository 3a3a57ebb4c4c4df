// Stands in for a shader that failed to load: solid magenta, impossible to miss.
uniform mat4 sLocalToProjMatrix;

#ifdef VERTEX_SHADER
vec4 vsError()
{
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}
#endif

#ifdef PIXEL_SHADER
vec4 psError()
{
    return vec4(1.0, 0.0, 1.0, 1.0);
}
#endif
