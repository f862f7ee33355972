#include "framework/TestInterface.h"

#include <GL/freeglut.h>

void drawBitmapString(const char* text, int x, int y, const float colour[4])
{
    glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(colour);
    glRasterPos2i(x, y);
    for (const char* c = text; *c != '\0'; ++c)
        glutBitmapCharacter(GLUT_BITMAP_9_BY_15, static_cast<unsigned char>(*c));
    // GL_TEXTURE_2D is not part of the pushed groups: it stays enabled after the pop.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glPopAttrib();
}
