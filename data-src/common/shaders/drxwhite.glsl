// Drossifax's flash: the sprite's shape in plain white, keeping its alpha and the
// vertex colour's alpha.
VARYING vec4 vColor;
VARYING vec2 vTexCoord;

uniform mat4 sLocalToProjMatrix;
uniform sampler2D sColorMap;

#ifdef VERTEX_SHADER
vec4 vsDrxWhite()
{
    vColor = inColor0;
    vTexCoord = inTexCoord0.xy;
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}
#endif

#ifdef PIXEL_SHADER
vec4 psDrxWhite()
{
    float a = texture(sColorMap, vTexCoord).a;
    return vec4(1.0, 1.0, 1.0, a * vColor.a);
}
#endif
