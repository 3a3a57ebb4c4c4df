// The engine's default textured shader: the "color" texture tinted by the vertex
// colour. Variants cover the three engine vertex formats.
VARYING vec4 vColor;
VARYING vec2 vTexCoord;

uniform mat4 sLocalToProjMatrix;
uniform sampler2D sColorMap;

#ifdef VERTEX_SHADER
vec4 vsTexture()
{
    vColor = inColor0;
    vTexCoord = inTexCoord0.xy;
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}

// Vertices with texture coordinates but no colour (the normal format).
vec4 vsTextureWhite()
{
    vColor = vec4(1.0);
    vTexCoord = inTexCoord0.xy;
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}

// Vertices with a colour but no texture coordinates (the flat format).
vec4 vsColorOnly()
{
    vColor = inColor0;
    vTexCoord = vec2(0.0);
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}
#endif

#ifdef PIXEL_SHADER
vec4 psTexture()
{
    return texture(sColorMap, vTexCoord) * vColor;
}

vec4 psColorOnly()
{
    return vColor;
}
#endif
