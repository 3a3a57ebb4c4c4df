// The engine's flat shader: vertex colours only (the null material draws with it).
VARYING vec4 vColor;

uniform mat4 sLocalToProjMatrix;

#ifdef VERTEX_SHADER
vec4 vsFlat()
{
    vColor = inColor0;
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}

// Vertices without a colour are drawn white.
vec4 vsFlatWhite()
{
    vColor = vec4(1.0);
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}
#endif

#ifdef PIXEL_SHADER
vec4 psFlat()
{
    return vColor;
}
#endif
