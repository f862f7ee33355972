/*
 * Supplies the GoogleTest main for GL tests: it registers an environment whose SetUp opens one
 * GLUT window, initialises GLEW on that window's current context and pumps events once before any
 * test runs, and whose TearDown destroys the window. swapBuffers and pumpEvents act on that
 * window, so they are only meaningful once SetUp has run.
 */
#include "GLTestEnvironment.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
void displayNothing() {}

class GLEnvironment : public ::testing::Environment
{
  public:
    GLEnvironment(int argc, char** argv) : argc(argc), argv(argv) {}

    void SetUp() override
    {
        // Checked before glutInit so that a missing display ends the run with this message and
        // exit status 2.
        if (std::getenv("DISPLAY") == nullptr)
        {
            std::fprintf(stderr, "GL tests need an X display: set DISPLAY (e.g. run under Xvfb)\n");
            std::exit(2);
        }
        glutInit(&argc, argv);
        // Closing the window then returns control to the program instead of GLUT ending the
        // process mid-run.
        glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ACCUM | GLUT_ALPHA | GLUT_DEPTH | GLUT_STENCIL);
        glutInitWindowSize(gltest::windowWidth, gltest::windowHeight);
        // TL_GL_TEST_DEBUG_CONTEXT=1: a debug context (FreeGLUT passes the flag only with a GL 3.0+ request).
        if (std::getenv("TL_GL_TEST_DEBUG_CONTEXT") != nullptr)
        {
            glutInitContextVersion(3, 0);
            glutInitContextProfile(GLUT_COMPATIBILITY_PROFILE);
            glutInitContextFlags(GLUT_DEBUG);
        }
        glutInitWindowPosition(0, 0);
        window = glutCreateWindow("Tessaloom GL tests");
        glutDisplayFunc(displayNothing);
        // glewInit needs a current context, which only exists after glutCreateWindow, so this
        // order is required.
        GLenum result = glewInit();
        ASSERT_EQ(GLEW_OK, result) << glewGetErrorString(result);
        glViewport(0, 0, gltest::windowWidth, gltest::windowHeight);
        gltest::pumpEvents();
    }

    void TearDown() override
    {
        if (window != 0)
            glutDestroyWindow(window);
    }

  private:
    int argc;
    char** argv;
    int window = 0;
};
} // namespace

namespace gltest
{
void swapBuffers()
{
    glutSwapBuffers();
}
void pumpEvents()
{
    glutMainLoopEvent();
}
} // namespace gltest

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GLEnvironment(argc, argv));
    return RUN_ALL_TESTS();
}
