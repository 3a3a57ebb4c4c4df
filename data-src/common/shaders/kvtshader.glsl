// Skelvanti's white body sprites: the texture tinted by the vertex colour and by the
// material's diffuse colour. Any grey diffuse (white by default) leaves the sprite as
// it is; a diffuse that leans towards a hue (the game pulses the red of one player's
// body between 0 and 255 over grey 0x80) shifts the sprite that way.
VARYING vec4 vColor;
VARYING vec2 vTexCoord;

uniform mat4 sLocalToProjMatrix;
uniform sampler2D sColorMap;
uniform vec4 sDiffuseColor;

#ifdef VERTEX_SHADER
vec4 vsKvt()
{
    vColor = inColor0;
    vTexCoord = inTexCoord0.xy;
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}
#endif

#ifdef PIXEL_SHADER
vec4 psKvt()
{
    vec4 c = texture(sColorMap, vTexCoord) * vColor;
    float grey = (sDiffuseColor.r + sDiffuseColor.g + sDiffuseColor.b) / 3.0;
    vec3 lean = sDiffuseColor.rgb - vec3(grey);
    return vec4(clamp(c.rgb * (vec3(1.0) + 1.5 * lean), 0.0, 1.0), c.a);
}
#endif
